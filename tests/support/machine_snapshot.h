// The state of a part of the machine at one moment, to prove that a run left
// it as it was (rollback, uninstall) or changed exactly what it should:
// registry sub-trees in the views asked for (every key, empty ones included,
// every value with its type and data) and folder trees (every folder and
// file with its attributes, and each file's size and SHA-256 hash).
// Timestamps are left out: putting a file back gives it a new one. A
// junction or link is captured as itself, never followed.
//
//   SnapshotScope scope;
//   scope.AddRegistryTree(HKEY_LOCAL_MACHINE, L"Software\\Test", RegistryViews::Both);
//   scope.AddFolderTree(folder.Path());
//   const MachineSnapshot before = MachineSnapshot::Capture(scope);
//   ...
//   EXPECT_TRUE(SameMachineState(before, MachineSnapshot::Capture(scope)));
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorvex::test_support {

enum class RegistryViews { Only64, Only32, Both };

// What a snapshot captures.
class SnapshotScope {
 public:
  // root\path and everything below it, in the views asked for; for keys
  // that the views share (HKEY_CURRENT_USER) both views show the same.
  SnapshotScope& AddRegistryTree(HKEY root, std::wstring path, RegistryViews views = RegistryViews::Both);
  // The folder and everything below it (path without a trailing backslash).
  SnapshotScope& AddFolderTree(std::wstring path);

  struct RegistryTree {
    HKEY root;
    std::wstring path;
    REGSAM view;
  };
  const std::vector<RegistryTree>& RegistryTrees() const { return registryTrees_; }
  const std::vector<std::wstring>& FolderTrees() const { return folderTrees_; }

 private:
  std::vector<RegistryTree> registryTrees_;
  std::vector<std::wstring> folderTrees_;
};

// Each captured item by its location, with a description that holds all
// that is compared:
//   "HKLM(64)\Software\Test\Sub\"        -> "key"
//   "HKLM(64)\Software\Test\Sub\:Name"   -> "REG_SZ \"text\"" (":" alone is the default value)
//   "C:\...\folder\"                     -> "folder D"
//   "C:\...\folder\file.txt"             -> "file A, 5 bytes, sha256 2cf2...")
// A missing tree captures nothing; a key or file that cannot be read is
// captured as such, with the system's error code.
class MachineSnapshot {
 public:
  static MachineSnapshot Capture(const SnapshotScope& scope);

  const std::map<std::string, std::string>& Items() const { return items_; }
  bool operator==(const MachineSnapshot&) const = default;

 private:
  std::map<std::string, std::string> items_;
};

struct SnapshotChange {
  std::string location;
  std::string before;  // empty for an added item
  std::string after;   // empty for a removed item
};

struct SnapshotDifference {
  std::vector<SnapshotChange> added, removed, changed;
  bool Empty() const { return added.empty() && removed.empty() && changed.empty(); }
  // One line an item, grouped as added, removed, changed.
  std::string Describe() const;
};

SnapshotDifference Compare(const MachineSnapshot& before, const MachineSnapshot& after);

// Success when both are the same; otherwise the readable difference.
::testing::AssertionResult SameMachineState(const MachineSnapshot& before, const MachineSnapshot& after);

}  // namespace quorvex::test_support
