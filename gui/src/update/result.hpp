#pragma once
// The core's result and error types, which every fallible operation of the updater returns.
// The updater's own failures are CoreError::Config values whose text is shown as it stands.

#include "error/core_error.hpp"
