// The relative-includes check's own case: an include that names its header
// from this file's folder, which the check must refuse.
#include "../../platform/linux/Terminal.hpp"
