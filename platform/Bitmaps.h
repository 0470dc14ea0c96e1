#pragma once
// Pictures by resource id, as the string tables hold texts by id: each
// program's resources register a maker for every picture they bring (drawn
// in code or read from a Qt resource), and windows load them by id.
#include "WinTypes.h"
#include <QPixmap>
#include <functional>

namespace kv {

using BitmapMaker = std::function<QPixmap()>;

// A later registration of an id replaces an earlier one.
void RegisterBitmap(UINT id, BitmapMaker maker);
// Drops every registered picture (tests).
void ClearBitmaps();
// The picture of an id; false (and a null pixmap) when none is registered or
// the maker gave nothing.
bool LoadBitmap(UINT id, QPixmap& out);
bool HasBitmap(UINT id);

} // namespace kv
