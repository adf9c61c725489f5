#include "orvanels/absolute_path.h"

#include "orvanels/serializer.h"

void Reflect(Reader& visitor, AbsolutePath& value) { value.path = visitor.GetString(); }

void Reflect(Writer& visitor, AbsolutePath& value) { visitor.String(value.path.data(), value.path.size()); }
