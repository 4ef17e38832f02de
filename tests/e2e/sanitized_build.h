// SPDX-License-Identifier: MIT
// Whether the program and these tests are built with a sanitizer, whose
// runs reserve far more address space and read many times slower.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KESTRAVO_SANITIZED_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTRAVO_SANITIZED_BUILD 1
#endif

namespace e2e {

#if defined(KESTRAVO_SANITIZED_BUILD)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace e2e
