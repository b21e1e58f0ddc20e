#pragma once
// The financial builder: cash registers, financial entries, their apportionment and
// settlements, the plan of accounts and the payment methods, with their generators and
// the financial situations. Runs in full at every start, through the connection.

#include "schema/un_ZTKBuildDataBase.h"

class TFIN_BuildDataBase : public TZTK_BuildDataBase {
public:
    using TZTK_BuildDataBase::TZTK_BuildDataBase;

    // Runs the base builder's Build first. A failure while seeding the payment methods is
    // thrown (qv::fb::Error) out of the build.
    void Build();
};
