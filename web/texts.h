// The page's fixed texts and keys: the words in both languages, the
// ranges, Tab's order, the speeds, the methods and the lesson, and what a
// key does to a bar or to the time control.
#pragma once

#include "page_window.h"

namespace rechtecke::web {

using TBarAction = TScrollPosition::TAction;

// The bars' actions by the names that the scripts give them (BarAction).
constexpr std::array<std::pair<const char*, TBarAction>, 8> kBarActions{{
    {"stepSub", TBarAction::kStepSub},
    {"stepAdd", TBarAction::kStepAdd},
    {"pageSub", TBarAction::kPageSub},
    {"pageAdd", TBarAction::kPageAdd},
    {"toMin", TBarAction::kToMin},
    {"toMax", TBarAction::kToMax},
    {"drag", TBarAction::kDrag},
    {"set", TBarAction::kSet},
}};

// The page's fixed facts: the picture's size, the target, the budget, the
// version, the bars' keys and ranges, Tab's order, the speeds, how often a
// screen reader hears of a search, the methods with their parameters, the
// lesson's steps and the repetitions' range. (The texts are the words'
// table's: Words.)
val Facts();

// The browser's key name as the name of the input it makes on a bar (a
// name of BarAction), or null for a key the bar leaves alone.
val BarKey(const std::string& name);

// Every text of the page in `language` ("de" or "en"): {key: text}.
val Words(const std::string& language);

// The page's language: the one its link names, or the browser's.
std::string Language(const std::string& address, const std::string& browserLanguage);

// The browser's key name as what it does to the time control ("pause",
// "step"), or null.
val TimeKey(const std::string& name);

}  // namespace rechtecke::web
