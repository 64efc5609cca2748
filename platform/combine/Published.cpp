/*
 * Compiles here the four instantiations that the header declares extern.
 */
#include "platform/combine/Published.hpp"

namespace platform {

template class Published<bool>;
template class Published<int>;
template class Published<float>;
template class Published<double>;

}  // namespace platform
