#include "platform/core/object.h"

namespace platform {

namespace {
// Objects made at run time count down from -1; ids written in asset files are positive.
int32_t g_nextId = -1;
}  // namespace

Object::Object() : instanceId_(g_nextId--), life_(std::make_shared<detail::Life>()) {}

Object::Object(const Object& other)
    : instanceId_(g_nextId--), name_(other.name_), life_(std::make_shared<detail::Life>()) {}

Object::~Object() { life_->alive = false; }

}  // namespace platform
