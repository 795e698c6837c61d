// Where the engine cache lies: the cache root of a scope (per machine or
// per user), the scope under which this setup's cache is looked up, and
// the native log's default place in it. The engine cache work builds the
// rest of the cache (copying the setup, the uninstall registration) on
// these.
#pragma once

#include <optional>

#include "platform/text.h"

namespace quorvex {

// The Ident.Cache entry of a product: its default value names the product's
// engine cache folder.
inline constexpr TextView kIdentCacheKey = u"SOFTWARE\\Tellamor\\Quorvex\\Ident.Cache\\";

// When the folder an Ident.Cache entry names is the folder of revision
// (its last name, trailing backslash removed, is exactly the revision
// code), the root above it, with a trailing backslash.
std::optional<Text> RootOfRevisionFolder(TextView identFolder, TextView revisionCode);

// CacheRoot: OVERRIDECACHE when set; the root of the product's Ident.Cache
// folder when that is the folder of this revision; otherwise the common
// (per machine) or the user's local application-data folder. Ends with a
// backslash.
Text CacheRoot(bool perMachine);

// CachePerMachine: false only when the user's cache holds this setup's
// ".dat" file and the setup's own folder holds no cached setup.
bool CachePerMachine(TextView setupDatabasePath);

// FindCachedSetup: the first "*.dat" of folder whose base name also exists
// with ".exe", ".res" and ".par", in a folder that holds "qvx.lib"; "".
Text FindCachedSetup(TextView folder);

// The native log's default base: CacheRoot of the setup's scope (per user
// when ALLUSERS is false), the revision code, a backslash and the product
// code.
Text DefaultNativeLogBase();

// The folder the product's Ident.Cache entry names under the machine's
// (perMachine) or the user's root, read in the engine's registry view;
// nothing when the key cannot be opened, "" when it has no text value.
std::optional<Text> IdentCacheFolder(bool perMachine, TextView productCode);

// The four native log files exist at base.
bool NativeLogExists(TextView base);

bool IsExistingFile(TextView path);
// A trailing backslash is allowed.
bool IsExistingFolder(TextView folder);

// A system folder (CSIDL_*) without a trailing backslash; "" when the system
// has none.
Text SystemFolderPath(int csidl);

// ProductLogExists: the four native log files exist at the product's cache
// folder (from its Ident.Cache entry, per machine first) + product code.
bool ProductLogExists(TextView productCode);

}  // namespace quorvex
