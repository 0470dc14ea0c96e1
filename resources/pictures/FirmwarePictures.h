#pragma once
// The firmware update's pictures, drawn by the program itself: the transfer
// animation of the update dialog and the device pictures of the container
// views (one per bitmap id of their picture tables).
#include <QPixmap>

class QPainter;
class QRect;

namespace kv::resources {

// Frames of the transfer animation (a computer sending packets to a device).
constexpr int kTransferFrames = 12;
void PaintTransferFrame(QPainter& painter, const QRect& area, int frame);

// Bitmap ids of the device pictures.
enum DevicePictureId : unsigned {
    IDB_PICTURE_ZELMARK = 400,    // + model 0..5
    IDB_PICTURE_ZELMARK2 = 410,   // + model 0..5
    IDB_PICTURE_DOVRINAK3 = 420,
    IDB_PICTURE_VANTOR_VALUE = 430, // + rating 0..3
    IDB_PICTURE_VANTOR_M = 440,   // + rating 0..6
    IDB_PICTURE_VANTOR_L = 450,   // + rating 0..5
    IDB_PICTURE_VANTOR_XL = 460,  // + rating 0..3
    IDB_PICTURE_VANTOR_XXL = 470, // + rating 0..5
};

// The picture of a bitmap id with its caption; a null pixmap for an unknown id.
QPixmap DevicePicture(unsigned bitmapId, const QString& caption);

} // namespace kv::resources
