#include "store/db_lock.h"

namespace store {

// std::mutex is constant-initialised, so it exists before any code of the process runs.
std::mutex DBLock;

}  // namespace store
