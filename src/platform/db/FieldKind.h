#pragma once

namespace dbaccess {

// Data kind of a field as the engine describes it.
enum class FieldKind { Text, Float, Integer, DateTime, Blob, Boolean, Unknown };

} // namespace dbaccess
