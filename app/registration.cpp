#include "app/registration.h"

#include "app/sandbox/sandbox.h"

namespace app {

void RegisterAllTypes() {
  sandbox::RegisterSandboxTypes();
}

}  // namespace app
