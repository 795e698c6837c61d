// Runs one command handler on a one-line script image, with a fresh variable
// store and engine state, as the runner would.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/command_context.h"
#include "engine/script/script_image.h"
#include "engine/variables.h"
#include "platform/text.h"

namespace quorvex::testing {

inline constexpr TextView kLineKey = u"{5C1D7A10-0000-4000-8000-00000000C0DE}";

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  // Runs handler as the line "command" with these parameters (P1, P2, ...).
  void Run(CommandHandler handler, TextView command, std::initializer_list<TextView> parameters) {
    std::vector<Text> keyAndParameters{Text(kLineKey)};
    for (TextView parameter : parameters) keyAndParameters.emplace_back(parameter);
    image_ = ScriptImage();
    image_.Settings = settings_;
    image_.Commands = HashedTextList({Text(command)});
    image_.LineKeys = HashedTextList({Text(kLineKey)});
    image_.LineFlags = {Text()};
    image_.ParameterLists = {HashedTextList(std::move(keyAndParameters))};
    CommandContext context{image_, 0, image_.Commands[0], image_.LineKeys[0], engine};
    handler(context);
  }

  static Text Get(TextView name) { return GetVariable(name); }
  static void Set(TextView name, TextView value) { SetVariable(name, value, u"Test"); }

  EngineState engine;
  BuildSettings settings_;

 private:
  static void Reset() {
    ClearAll();
    CommandLineLists() = TCommandLineLists();
  }

  ScriptImage image_;
};

}  // namespace quorvex::testing
