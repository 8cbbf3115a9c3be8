// The kind of a managed database: the value of its Description row's Type
// column. 0 is no member; a chooser takes it as "any type".
#pragma once

#include <cstdint>

enum enDatabaseType : int32_t
{
    edbtAlmanor = 10,
    edbtMarnex = 1,
    edbtMarnexv3 = 11,
    edbtMarnexv35 = 21,
    edbtTrevant = 2,
    edbtTrevantv3 = 12,
    edbtVL2Zelvo = 4,
    edbtVL26Zelvo = 14,
    edbtOskeldv3 = 19,
    edbtFluvTxt = 30,
    edbtVarnetv1 = 31,
    edbtDravov1 = 41,
    edbtBrisca = 99,
};
