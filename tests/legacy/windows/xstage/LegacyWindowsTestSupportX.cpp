// The legacy window tests' fixture support, built into this program as into
// the offscreen one.
#include "../LegacyWindowsTestSupport.cpp"
