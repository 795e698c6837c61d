// Test library that loads but offers neither plug-in entry, only a name
// close to them: the host looks entries up by their exact names.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI RunTimeExecuteEx() { return 0; }
