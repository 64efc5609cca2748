#include "platform/foundation/Error.hpp"
