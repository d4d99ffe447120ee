#pragma once
#include "platform/core/exceptions.h"

// The integration layer's error kinds, in the platform's one exception family.
namespace apps::exception {

// An argument-null error for an array that holds a null element.
PLATFORM_EXCEPTION_WITH_MESSAGE(ArrayHasObjectNullException, platform::ArgumentNullException,
                                "One of objects in array has null value.")
PLATFORM_EXCEPTION_WITH_MESSAGE(ReinitializedException, platform::Exception, "The Object is already intialized.")
PLATFORM_EXCEPTION_WITH_MESSAGE(ArgumentEmptryOrNullException, platform::ArgumentException,
                                "The argument is Emptry Or Null.")
PLATFORM_EXCEPTION(NonInitializedException, platform::Exception)

}  // namespace apps::exception
