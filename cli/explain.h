#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

#include "optimizer/saved_choices.h"

namespace zephrix::cli {

// Writes, for each choice, the preferences an optimize writes for it with
// their values and what each does, and gives the same as a JSON array of
// {"choice", "name", "value", "description"}.
nlohmann::json ExplainChoices(const Choices& choices, std::ostream& out);

}  // namespace zephrix::cli
