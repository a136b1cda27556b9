#pragma once

#include <functional>
#include <string>

namespace sprout {

// Registers the in-app browser with the screen registry and gives WeChat
// Pay the application's WeChat app id source.
void registerWebScreens(std::function<std::string()> wechatAppIdSource);

}
