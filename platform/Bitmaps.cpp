/*
 * Keeps one process-wide map from picture id to maker, guarded by one mutex. Registering, clearing
 * and lookups all lock it.
 */
#include "Bitmaps.h"
#include <map>
#include <mutex>

namespace kv {

namespace {
std::mutex& Mutex()
{
    static std::mutex m;
    return m;
}
std::map<UINT, BitmapMaker>& Makers()
{
    static std::map<UINT, BitmapMaker> makers;
    return makers;
}
} // namespace

void RegisterBitmap(UINT id, BitmapMaker maker)
{
    std::lock_guard<std::mutex> lock(Mutex());
    Makers()[id] = std::move(maker);
}

void ClearBitmaps()
{
    std::lock_guard<std::mutex> lock(Mutex());
    Makers().clear();
}

bool LoadBitmap(UINT id, QPixmap& out)
{
    BitmapMaker maker;
    {
        std::lock_guard<std::mutex> lock(Mutex());
        auto it = Makers().find(id);
        if (it != Makers().end())
            maker = it->second;
    }
    // The maker is copied out and run after the lock is released, so a maker that itself loads or
    // registers a picture does not block on the same mutex.
    out = maker ? maker() : QPixmap();
    return !out.isNull();
}

bool HasBitmap(UINT id)
{
    std::lock_guard<std::mutex> lock(Mutex());
    return Makers().count(id) != 0;
}

} // namespace kv
