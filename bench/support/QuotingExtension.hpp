#pragma once

// The assistant's part in a reply, as the benchmarks of the reply road play
// it: the compose handler quotes the message being answered when its view
// opens, and nothing else.

#include <functional>
#include <memory>
#include <string>

#include "compose/QuotedMessage.hpp"
#include "mailkit/Handlers.hpp"

namespace bench_support {

// Quotes the message being answered when its view opens, as the assistant does.
struct QuotingHandler : mailkit::MEComposeSessionHandler {
  const platform::OSLog logger{"com.holdrin.quorbel.extension", "ComposeSessionHandler"};
  std::string quoted;
  void mailComposeSessionDidBegin(mailkit::MEComposeSession&) override {}
  void mailComposeSessionDidEnd(mailkit::MEComposeSession&) override {}
  std::shared_ptr<mailkit::MEExtensionViewController> viewControllerForSession(mailkit::MEComposeSession& session) override {
    quoted = quorbel::quotedMessageText(session.composeContext(), logger);
    return std::make_shared<mailkit::MEExtensionViewController>();
  }
  void annotateAddresses(mailkit::MEComposeSession&, std::function<void(mailkit::AddressAnnotations)> done) override {
    done({});
  }
  void canSendMessage(mailkit::MEComposeSession&, std::function<void(platform::ErrorPtr)> done) override {
    done(nullptr);
  }
  mailkit::HeaderFields additionalHeadersForSession(mailkit::MEComposeSession&) override { return {}; }
};

struct QuotingExtension : mailkit::MEExtension {
  std::shared_ptr<QuotingHandler> compose = std::make_shared<QuotingHandler>();
  std::shared_ptr<mailkit::MEComposeSessionHandler> handlerForComposeSession(mailkit::MEComposeSession&) override {
    return compose;
  }
  std::shared_ptr<mailkit::MEMessageActionHandler> handlerForMessageActions() override { return nullptr; }
  std::shared_ptr<mailkit::MEContentBlocker> handlerForContentBlocker() override { return nullptr; }
  std::shared_ptr<mailkit::MEMessageSecurityHandler> handlerForMessageSecurity() override { return nullptr; }
};

}  // namespace bench_support
