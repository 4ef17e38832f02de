// SPDX-License-Identifier: MIT
// How a call went, as its entry tells: whether it connected at all, and
// where each of its error texts came from.
#pragma once

#include "log/coded_text_decoding.h"
#include "log/net_struct.h"

namespace kestravo {

// A call failed when no connection line of its entry says "Connected".
inline bool call_failed(const net_struct& entry) { return !entry.connected; }

// The connection lines make the plain error texts (tries, connection
// failures, send and receive errors); message lines make the coded ones.
enum class ErrorSource { connection, message };

inline ErrorSource error_source(ErrorKind kind) {
  return kind == ErrorKind::plain ? ErrorSource::connection : ErrorSource::message;
}

}  // namespace kestravo
