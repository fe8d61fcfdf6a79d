#pragma once

#include <functional>

class QDialog;

// Runs `open`, which shows the dialog modally, and `inside` once the dialog is the active modal
// window. A dialog that the input inside left open is closed afterwards; the result says whether
// the input closed it. A dialog that never showed fails the test.
bool WhileModal(QDialog* dialog, const std::function<void()>& open,
                const std::function<void()>& inside);
