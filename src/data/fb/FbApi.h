#pragma once
// Internal glue to the Firebird OO interface: the master interface, a status
// that throws, and the conversion of engine exceptions into FbError.
#include "data/fb/FbError.h"

#include <firebird/Interface.h>

namespace tivra::data::fbapi {

Firebird::IMaster *master();
Firebird::IUtil *util();

// A throwing status wrapper that owns its IStatus.
class Status : public Firebird::ThrowStatusWrapper
{
public:
    Status() : Firebird::ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { status->dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
};

// Runs f and turns the engine's exception into the layer's FbError.
template <class F>
decltype(auto) call(F &&f)
{
    try {
        return f();
    } catch (const Firebird::FbException &e) {
        throw FbError::fromStatus(e.getStatus());
    }
}

// ISO8859_1 is character set id 21, OCTETS 1.
constexpr unsigned charsetOctets = 1;
constexpr unsigned charsetLatin1 = 21;

} // namespace tivra::data::fbapi
