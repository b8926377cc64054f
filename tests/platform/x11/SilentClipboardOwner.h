#pragma once

#include "TestXClient.h"

namespace s::testing {

// Another program that takes the CLIPBOARD selection and never answers a request for it.
class SilentClipboardOwner final : public TestXClient {
public:
    SilentClipboardOwner();
    ~SilentClipboardOwner() override;

protected:
    void handle(void*) override {}
};

}  // namespace s::testing
