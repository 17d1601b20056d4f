#pragma once
// ShowSettingsProblem: tells the operator, in an error box and on standard error, that the
// settings file could not be read (at start) or written (at the end). Each front end says it
// once; the program goes on (with the defaults) or ends in any case.
// Threading: UI thread only.

#include <string>

class QWidget;

namespace kv {

void ShowSettingsProblem(QWidget* parent, const std::string& text);

}  // namespace kv
