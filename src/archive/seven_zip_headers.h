// 7-Zip's own interface headers (IInArchive, IOutArchive, streams, password
// and progress callbacks) and its COM helpers, included in one place so every
// unit sees the same settings.
#pragma once

// Callback objects are handed to 7-Zip's coder threads, which may AddRef and
// Release them concurrently: use interlocked reference counts.
#ifndef Z7_COM_USE_ATOMIC
#define Z7_COM_USE_ATOMIC
#endif

#include <windows.h>

#include "Common/MyCom.h"
#include "7zip/Archive/IArchive.h"
#include "7zip/IPassword.h"
#include "7zip/PropID.h"

static_assert(sizeof(wchar_t) == 2, "wchar_t is UTF-16 on Windows");
