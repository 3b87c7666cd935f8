#include "platform/SecureStore.h"

#include "core/AppContext.h"

SecureStore& SecureStore::instance() { return AppContext::current().get<SecureStore>(); }
