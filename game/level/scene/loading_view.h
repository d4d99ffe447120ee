#pragma once
#include "platform/assets/registry.h"
#include "platform/runtime/runtime.h"

namespace loading {

// The boot scene's only job: open the main scene on its first frame.
class LoadingView : public platform::Component {
 public:
  static void Reflect(platform::TypeBuilder<LoadingView>&) {}
  void Start() override;
};

}  // namespace loading
