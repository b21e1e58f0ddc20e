#pragma once
// The framework builder: the version table VERSAODB and the framework's own step "0.1.0".
// Runs at every start; only the version table is made outside the step's guard.

#include "schema/un_ZTKBuildDataBase.h"

class TQVF_BuildDataBase : public TZTK_BuildDataBase {
public:
    using TZTK_BuildDataBase::TZTK_BuildDataBase;

    // Does not run the base builder's Build.
    void Build();
    void BuildSeguranca();
};
