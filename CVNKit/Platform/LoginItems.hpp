#pragma once
// Port: the program's own entry among the programs started at login.

#include "CVNKit/Foundation/Error.hpp"

namespace cvn {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

class LoginItems {
public:
    virtual ~LoginItems() = default;
    virtual LoginItemStatus status() = 0;
    virtual Status registerItem() = 0;
    virtual Status unregisterItem() = 0;
};

}  // namespace cvn
