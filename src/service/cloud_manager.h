#pragma once

#include "service/cm_error.h"
#include "service/cm_error_presentation.h"

namespace sprout {

class CloudManager {
public:
    // Shows the outcome of a failed request: 401 signs the user out, no reply
    // shows the network message, known service codes and codes from 7000 on
    // show a confirm panel, the rest is silent. Called by HttpUtil on the
    // request's thread for every reply outside 200-299; returns at once, its
    // user-interface work posted to the main queue.
    static void handleCMError(const CMError& error);
    // Installs the hooks behind handleCMError; returns the previous ones.
    static CMErrorHooks setErrorHooks(CMErrorHooks hooks);
};

}
