#pragma once

// One QApplication for the whole test program, on a temporary HOME and XDG folders,
// destroyed by gtest before exit.

namespace tamrisk::test {

void ZapewnijAplikacje();

}  // namespace tamrisk::test
