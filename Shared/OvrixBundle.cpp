#include "Shared/OvrixBundle.hpp"

namespace ovrix {

const platform::Bundle& ovrixBundle() { return platform::Bundle::framework(); }

}  // namespace ovrix
