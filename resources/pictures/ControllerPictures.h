#pragma once
// The program's pictures of the vantor controllers (128 x 90 pixels, one per
// family), the small list icon and the maker's logo of the parameter page.
// They are drawn, not loaded, so they cannot go missing.
#include "ControllerModels.h"

#include <QPixmap>

namespace kv::resources {

QPixmap ControllerPicturePixmap(ControllerPicture picture);
QPixmap ControllerSmallIcon();
QPixmap MakerLogoPixmap();

} // namespace kv::resources
