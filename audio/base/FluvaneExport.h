// Export marker of the audio engine library QDFluvane3. The library is built
// with hidden visibility; only what carries this marker is seen by hosts.
// The marker is the same whether the code is compiled into the shared library
// or into the static library the tests link, so both see one public face.
#pragma once

#define QDFLUVANE_EXPORT __attribute__((visibility("default")))
