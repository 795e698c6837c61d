// Installer databases made by tests through the Windows Installer database
// functions: a new database from SQL statements, and the statements of the
// assembly tables with rows for one assembly.
#pragma once

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex::test_support {

// A new database at path (replacing one there), made by running the
// statements and committing.
inline ::testing::AssertionResult CreateInstallerDatabase(const std::wstring& path,
                                                          const std::vector<std::wstring>& statements) {
  DeleteFileW(path.c_str());
  MSIHANDLE database = 0;
  if (const UINT code = MsiOpenDatabaseW(path.c_str(), reinterpret_cast<LPCWSTR>(MSIDBOPEN_CREATE), &database);
      code != ERROR_SUCCESS) {
    return ::testing::AssertionFailure() << "cannot create the database: " << code;
  }
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  for (const std::wstring& statement : statements) {
    MSIHANDLE view = 0;
    UINT code = MsiDatabaseOpenViewW(database, statement.c_str(), &view);
    if (code == ERROR_SUCCESS) {
      code = MsiViewExecute(view, 0);
      MsiViewClose(view);
      MsiCloseHandle(view);
    }
    if (code != ERROR_SUCCESS) {
      result = ::testing::AssertionFailure() << "statement " << (&statement - statements.data()) << " fails: " << code;
      break;
    }
  }
  if (result && MsiDatabaseCommit(database) != ERROR_SUCCESS) result = ::testing::AssertionFailure() << "no commit";
  MsiCloseHandle(database);
  return result;
}

inline std::vector<std::wstring> AssemblyTableStatements() {
  return {
      L"CREATE TABLE `MsiAssembly` (`Component_` CHAR(72) NOT NULL, `Feature_` CHAR(38) NOT NULL, "
      L"`File_Manifest` CHAR(72), `File_Application` CHAR(72), `Attributes` SHORT PRIMARY KEY `Component_`)",
      L"CREATE TABLE `MsiAssemblyName` (`Component_` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL, "
      L"`Value` CHAR(255) NOT NULL PRIMARY KEY `Component_`, `Name`)",
  };
}

// The rows of one assembly: its MsiAssembly row and its MsiAssemblyName rows
// "Name" and "Version" (either left out when empty).
inline std::vector<std::wstring> AssemblyRows(const std::wstring& component, const std::wstring& name,
                                              const std::wstring& version) {
  std::vector<std::wstring> rows = {L"INSERT INTO `MsiAssembly` (`Component_`, `Feature_`, `Attributes`) VALUES ('" +
                                    component + L"', 'Main', 0)"};
  for (const auto& [field, value] : {std::pair{L"Name", name}, std::pair{L"Version", version}}) {
    if (value.empty()) continue;
    rows.push_back(L"INSERT INTO `MsiAssemblyName` (`Component_`, `Name`, `Value`) VALUES ('" + component + L"', '" +
                   field + L"', '" + value + L"')");
  }
  return rows;
}

}  // namespace quorvex::test_support
