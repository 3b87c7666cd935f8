/*
 * Looks up the credential store adapter, which must be provided before the first call.
 */
#include "platform/SecureStore.h"

#include "platform/AppContext.h"

SecureStore& SecureStore::instance() { return AppContext::current().get<SecureStore>(); }
