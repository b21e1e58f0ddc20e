#pragma once
// The product builder: applies, in their running order, the version steps that the
// database has not recorded, then registers the security catalogue.

#include "schema/un_ZTKBuildDataBase.h"

class TQVP_BuildDataBase : public TZTK_BuildDataBase {
public:
    using TZTK_BuildDataBase::TZTK_BuildDataBase;

    // Does not run the base builder's Build.
    void Build();
    void BuildSeguranca();
};

// The whole schema work of a program's start: the base, framework, financial and product
// builders, in this order, each on a fresh instance.
void construirBanco(TSchemaContext& ctx);
