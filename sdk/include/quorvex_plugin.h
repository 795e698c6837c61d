/*
 * Quorvex plug-in interface.
 *
 * A plug-in is a DLL that a setup script calls as a command of its own. The
 * engine loads the library by its full path, looks up the entry
 * "RunTimeExecuteW" (UTF-16 texts) and, only when that is missing,
 * "RunTimeExecute" (texts in the system's ANSI code page), and calls it on a
 * worker thread of its own while its user-interface thread keeps running.
 *
 * All script variables travel as one comma text of name, value, name,
 * value ... (see README.md for the quoting rules). The plug-in answers with
 * a comma text of the same form; the engine stores every pair of it.
 *
 * Length protocol: the engine calls the entry twice, one call right after the
 * other, on the same thread and with the same arguments except the buffer.
 *   1. result == NULL, resultCapacity == 0: the plug-in does its work and
 *      returns the length of its answer in characters (wchar_t for the wide
 *      entry, char for the ANSI entry), not counting a terminating zero.
 *      It keeps the answer until the second call.
 *   2. result points to a buffer of resultCapacity = length + 1 characters:
 *      the plug-in copies its answer there, zero-terminated, and returns the
 *      number of characters written (without the zero).
 * A first call that returns 0 ends the exchange: nothing is stored. A
 * negative result from either call means failure: the engine leaves every
 * variable as it was. Writing more than resultCapacity characters is a fault.
 *
 * Both entries and the progress callback use the stdcall convention. In a
 * 32-bit build export the entries under their plain names (a .def file, or
 * -Wl,--kill-at with mingw), not as "_RunTimeExecuteW@28".
 */
#ifndef QUORVEX_PLUGIN_H
#define QUORVEX_PLUGIN_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Version of this interface. Version 1 is the first; the entry names and
 * argument lists below are fixed for good. A later version adds optional
 * exports of new names and never changes these. */
#define QVX_PLUGIN_SDK_VERSION 1

#define QVX_PLUGIN_API __stdcall

/* Entry names as GetProcAddress looks them up. */
#define QVX_PLUGIN_ENTRY_WIDE "RunTimeExecuteW"
#define QVX_PLUGIN_ENTRY_ANSI "RunTimeExecute"

/* Suggested failure results; any negative value means failure. */
#define QVX_PLUGIN_FAILED (-1)
#define QVX_PLUGIN_CANCELLED (-2)

/* Progress callback arguments and results. */
#define QVX_PROGRESS_KEEP_POSITION (-1) /* percent: change the text only */
#define QVX_PROGRESS_STOP 0             /* result: the user cancelled, stop */
#define QVX_PROGRESS_CONTINUE 1         /* result: go on */

/*
 * Progress callback, passed to the entry together with progressContext.
 *   context  the progressContext argument of the entry call, unchanged
 *   percent  0 to 100 (values outside are clamped), or
 *            QVX_PROGRESS_KEEP_POSITION to leave the bar where it is
 *   text     line shown under the bar; NULL leaves the text unchanged
 * Returns QVX_PROGRESS_CONTINUE, or QVX_PROGRESS_STOP once the user has
 * cancelled the setup: the plug-in should then stop soon and return
 * QVX_PLUGIN_CANCELLED. A plug-in that neither returns nor reports progress
 * within a few seconds of a cancel is given up by the engine and its answer
 * ignored, so long steps should call the callback often, even with
 * QVX_PROGRESS_KEEP_POSITION and NULL, just to learn about a cancel.
 * The callback may be called from any thread, but only while the entry call
 * that received it has not returned. It never shows a window and returns
 * quickly.
 */
typedef int(QVX_PLUGIN_API* QvxProgressCallbackW)(void* context, int percent, const wchar_t* text);
typedef int(QVX_PLUGIN_API* QvxProgressCallbackA)(void* context, int percent, const char* text);

/*
 * The entries.
 *   window           owner for any window the plug-in shows (the page on
 *                    screen); NULL in a silent run, where the plug-in must
 *                    not show windows
 *   variables        all script variables as comma text, zero-terminated
 *   parameter        the plug-in command's own parameter text, expanded by
 *                    nothing: the plug-in interprets it
 *   progress         progress callback (never NULL)
 *   progressContext  pass back to progress unchanged
 *   result           NULL on the first call, the answer buffer on the second
 *   resultCapacity   0 on the first call, the buffer size in characters on
 *                    the second
 * Returns the answer length (first call), the characters written (second
 * call), or a negative value on failure.
 */
typedef int(QVX_PLUGIN_API* QvxRunTimeExecuteW)(HWND window, const wchar_t* variables, const wchar_t* parameter,
                                                QvxProgressCallbackW progress, void* progressContext,
                                                wchar_t* result, int resultCapacity);
typedef int(QVX_PLUGIN_API* QvxRunTimeExecuteA)(HWND window, const char* variables, const char* parameter,
                                                QvxProgressCallbackA progress, void* progressContext,
                                                char* result, int resultCapacity);

#ifdef __cplusplus
}
#endif

#endif /* QUORVEX_PLUGIN_H */
