// The file selection screen (not built yet: it offers nothing to choose).
#include "select/select_file.h"

namespace rastron {

bool SelectFile() { return false; }

void ResetSelectState() {}

}  // namespace rastron
