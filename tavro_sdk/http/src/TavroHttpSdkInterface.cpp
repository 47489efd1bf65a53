/*
 * Gives the abstract interface its empty constructors, assignment and destructor; CreateNew hands
 * out a new heap-allocated TavroHttpSignal on each call.
 */
#include "TavroHttpSdkInterface.h"

#include "TavroHttpSignal.h"

TavroHttpSdkInterface::TavroHttpSdkInterface() {}

TavroHttpSdkInterface::TavroHttpSdkInterface(const TavroHttpSdkInterface &) {}

TavroHttpSdkInterface &TavroHttpSdkInterface::operator=(const TavroHttpSdkInterface &)
{
    return *this;
}

TavroHttpSdkInterface::~TavroHttpSdkInterface() {}

TavroHttpSdkInterface *TavroHttpSdkInterface::CreateNew()
{
    return new TavroHttpSignal();
}
