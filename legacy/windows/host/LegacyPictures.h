#pragma once
// The legacy program's pictures, drawn rather than loaded: the program icon
// (1001), the child-window icon (1002), the icons of the online and cursor
// windows (1006) and of the pack windows (1008), the start-up picture (500)
// and the frames of the replay dialog's animation.
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace legacy {

enum LegacyIconId : int {
    IconProgram = 1001,
    IconChild = 1002,
    IconOnline = 1006,
    IconPackInfo = 1008,
};

QIcon LegacyIcon(int id);
// Bitmap 500: 403 x 285.
QPixmap SplashPicture();
// One frame of the animation (a cartridge of lines moving into a folder);
// frames repeat after AnimationFrames.
constexpr int AnimationFrames = 12;
QPixmap AnimationFrame(int frame);

} // namespace legacy
