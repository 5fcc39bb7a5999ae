// AIS sends names and call signs in six-bit text: 64 characters, upper case only.
//
//   @ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_ !"#$%&'()*+,-./0123456789:;<=>?
//
// Every other byte cannot go over the air as it is; lower-case letters go as their upper case.
#pragma once

inline bool IsSixBitCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u <= 0x5F);  // ' '..'?' and '@'..'_' are exactly the 64
}
