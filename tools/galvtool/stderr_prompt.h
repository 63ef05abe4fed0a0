#pragma once
// The prompt of the galvtool commands on patient files and windows: messages go to stderr, and every
// question is answered as by nobody at the screen.
#include <iostream>

#include "ground/messages/prompt.h"

namespace galvtool {

class TStderrPrompt : public galv::TScriptedPrompt {
public:
    galv::TPromptAnswer Ask(galv::TPromptKind kind, const QString& text, galv::TPromptButtons buttons) override {
        std::cerr << text.toStdString() << '\n';
        return TScriptedPrompt::Ask(kind, text, buttons);
    }
};

}  // namespace galvtool
