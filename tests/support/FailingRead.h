#pragma once
// The file layer passed on to, except that one read call of the log fails
// with a sharing violation, as when another program holds the log: the
// nth call (counting from 1); the first is a listing's first read.
//
// Not done here: failing other calls, or counting them (TempLogFiles.h).

#include "ForwardingFiles.h"

namespace TestSupport {

class FailingRead final : public ForwardingFiles {
public:
    explicit FailingRead(int failingCall = 1, Platform::Files& target = Platform::NativeFiles())
        : ForwardingFiles(target), failingCall_(failingCall)
    {
    }

    Platform::Failure Read(Platform::FileHandle handle, void* buffer, std::size_t count, std::size_t& got) override;

private:
    int failingCall_;
    int calls_ = 0;
};

}  // namespace TestSupport
