/*
 * Holds the main frame's fixed key table, built once on first use and returned by reference: five
 * Ctrl letter keys and F5, each naming one frame command id.
 */
#include "FrameAccelerators.h"
#include "ShellCommandIds.h"

namespace kv::shell {

const std::vector<FrameAccelerator>& FrameAccelerators()
{
    static const std::vector<FrameAccelerator> table = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_L), ID_READ_ONLINE_DATA},
        {QKeySequence(Qt::CTRL | Qt::Key_E), ID_FILE_EXPORT_PACK},
        {QKeySequence(Qt::Key_F5), ID_WINDOW_REDRAW},
    };
    return table;
}

} // namespace kv::shell
