#pragma once

#include <functional>

class QDialog;
class QLineEdit;
class QString;

// Runs `open`, which shows the dialog modally, and `inside` once the dialog is the active modal
// window. A dialog that the input inside left open is closed afterwards; the result says whether
// the input closed it. A dialog that never showed fails the test.
bool WhileModal(QDialog* dialog, const std::function<void()>& open,
                const std::function<void()>& inside);

// Clicks into the edit, which takes the focus as a user gives it, and types the text over what
// it holds; what a keyboard has no key for comes as an input method's text, and so does a line
// end, which an edit takes only so (or pasted), never from its key.
void Type(QLineEdit* edit, const QString& text);

// A click on the entry of the main window's location box, in its opened list, as a user picks it.
void PickLocation(int index);
