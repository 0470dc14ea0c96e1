#pragma once
// Puts Corvane's windows into the application's and the frame's factory
// points: the start-up device selection, and the panes' contents.
namespace kv::shell {

void InstallCorvaneWindows();

} // namespace kv::shell
