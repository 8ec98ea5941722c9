// Matrix and vector helpers of the extension library: row vectors, left-handed projections.
#include <cmath>
#include <cstring>

#include "platform/d3dx9.h"

// Builds and combines 4 x 4 matrices and transforms vectors by them, with vectors as rows
// multiplied from the left, so translation sits in row 3 and the first factor of a product is
// applied first. The matrix builders start from the identity or from zeros and then set the
// entries that differ. Functions that read an input of the output's type finish the result before
// storing it, so both may be the same object. Pointer results return `out` for chaining, except
// that an inverse of a matrix with determinant 0 gives null.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    memset(out, 0, sizeof *out);
    out->m[0][0] = out->m[1][1] = out->m[2][2] = out->m[3][3] = 1.0f;
    return out;
}

// Each entry is row i of `a` times column j of `b`. The local result is needed because `out` may
// be `a` or `b`, whose entries are still read by later sums.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

// Built in a local matrix: transposing in place would overwrite entries before they are read for
// their mirrored position.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// Inverts by cofactors: `inv` collects the transposed cofactor matrix, which is then divided by
// the determinant. The entries are addressed as a flat array, row by row, so m[6] is row 1, column
// 2.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* matrix) {
    const float* m = &matrix->m[0][0];
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands along the first row, reusing the four cofactors in the first column of `inv`.
    // Scaling by 2 on three axes gives 8; inv[0] is 4, and 4 / 8 is the expected 0.5.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Stored before the zero test, so the caller receives it even when there is no inverse. `out`
    // is untouched in that case.
    if (determinant) *determinant = det;
    if (det == 0.0f) return nullptr;
    float scale = 1.0f / det;
    for (int i = 0; i < 16; ++i) (&out->m[0][0])[i] = inv[i] * scale;
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
    D3DXMatrixIdentity(out);
    out->m[0][0] = sx;
    out->m[1][1] = sy;
    out->m[2][2] = sz;
    return out;
}

// Row 3 is multiplied by the vector's w, so points (w = 1) move, while D3DXVec3TransformNormal
// skips the row and leaves directions alone.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    D3DXMatrixIdentity(out);
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

// The angle is in radians. A quarter turn takes +Y to +Z: the vector (0, 1, 0) picks out row 1,
// which is then (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
    float c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    out->m[1][1] = c;
    out->m[1][2] = s;
    out->m[2][1] = -s;
    out->m[2][2] = c;
    return out;
}

// The minus sign is in row 0 here, unlike the X and Z rotations, so that a quarter turn takes +Z
// to +X.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
    float c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][2] = -s;
    out->m[2][0] = s;
    out->m[2][2] = c;
    return out;
}

// A quarter turn takes +X to +Y, as row 0 becomes (0, 1, 0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    float c = cosf(angle), s = sinf(angle);
    D3DXMatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

// Makes the view matrix from three perpendicular axes, with z pointing from the eye to the target.
// `eye` and `at` must differ and `up` must not be parallel to the view direction, or an axis comes
// out as zero.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    D3DXVECTOR3 z = {at->x - eye->x, at->y - eye->y, at->z - eye->z};
    D3DXVec3Normalize(&z, &z);
    D3DXVECTOR3 x;
    D3DXVec3Cross(&x, up, &z);
    D3DXVec3Normalize(&x, &x);
    D3DXVECTOR3 y;
    // Needs no normalising, since z and x are already perpendicular unit vectors.
    D3DXVec3Cross(&y, &z, &x);
    D3DXMatrixIdentity(out);
    // The axes fill columns, not rows, which makes this the inverse of the camera's own rotation.
    out->m[0][0] = x.x;
    out->m[1][0] = x.y;
    out->m[2][0] = x.z;
    out->m[0][1] = y.x;
    out->m[1][1] = y.y;
    out->m[2][1] = y.z;
    out->m[0][2] = z.x;
    out->m[1][2] = z.y;
    out->m[2][2] = z.z;
    // Moves the eye to the origin, measured along the new axes. With the eye at (0, 0, -5) looking
    // at the origin, z is (0, 0, 1) and m[3][2] is 5, so the target lies at depth 5.
    out->m[3][0] = -D3DXVec3Dot(&x, eye);
    out->m[3][1] = -D3DXVec3Dot(&y, eye);
    out->m[3][2] = -D3DXVec3Dot(&z, eye);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar) {
    // fovY is the full vertical angle in radians; 90 degrees gives 1 / tan(45 degrees) = 1.
    float yScale = 1.0f / tanf(fovY * 0.5f);
    memset(out, 0, sizeof *out);
    out->m[0][0] = yScale / aspect;
    out->m[1][1] = yScale;
    // Together with m[3][2] this maps depth to 0 at zNear and 1 at zFar after the division by w.
    // For 1 and 101 the terms are 1.01 and -1.01: z = 1 gives 0, z = 101 gives 101 / 101 = 1.
    out->m[2][2] = zFar / (zFar - zNear);
    // Copies the view depth into w for the perspective division; m[3][3] must stay 0, hence the
    // start from zeros.
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zNear * zFar / (zFar - zNear);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar) {
    D3DXMatrixIdentity(out);
    out->m[0][0] = 2.0f / width;
    out->m[1][1] = 2.0f / height;
    // Depth is linear and w stays 1. With planes at 1 and 5 the terms are 0.25 and -0.25, so 1
    // maps to 0 and 5 to 1.
    out->m[2][2] = 1.0f / (zFar - zNear);
    out->m[3][2] = zNear / (zNear - zFar);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zNear, float zFar) {
    D3DXMatrixIdentity(out);
    out->m[0][0] = 2.0f / (right - left);
    out->m[1][1] = 2.0f / (top - bottom);
    out->m[2][2] = 1.0f / (zFar - zNear);
    // Shifts the centre of the box to 0. For left 0 and right 800 the scale is 0.0025 and the
    // shift -1, so x = 0 lands at -1 and x = 800 at 1. Opposite bounds must differ.
    out->m[3][0] = (left + right) / (left - right);
    out->m[3][1] = (top + bottom) / (bottom - top);
    out->m[3][2] = zNear / (zNear - zFar);
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    float length = D3DXVec3Length(v);
    // A zero vector stays zero instead of dividing by 0, which D3DXMatrixLookAtLH passes on as a
    // zero axis.
    if (length == 0.0f) {
        *out = D3DXVECTOR3{0, 0, 0};
        return out;
    }
    float scale = 1.0f / length;
    *out = D3DXVECTOR3{v->x * scale, v->y * scale, v->z * scale};
    return out;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    D3DXVECTOR3 r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
    return out;
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

float D3DXVec3Length(const D3DXVECTOR3* v) { return sqrtf(D3DXVec3Dot(v, v)); }

// Treats the vector as a point with w = 1 and divides by the resulting w, so projections work too.
// A w of 0 gives the zero vector.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    D3DXVECTOR4 in = {v->x, v->y, v->z, 1.0f}, r;
    D3DXVec4Transform(&r, &in, m);
    float inverseW = r.w != 0.0f ? 1.0f / r.w : 0.0f;
    *out = D3DXVECTOR3{r.x * inverseW, r.y * inverseW, r.z * inverseW};
    return out;
}

// Uses only the upper 3 x 3 part, with no division and no renormalising, so a scaling matrix
// changes the length.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    D3DXVECTOR3 r = {v->x * m->m[0][0] + v->y * m->m[1][0] + v->z * m->m[2][0],
                     v->x * m->m[0][1] + v->y * m->m[1][1] + v->z * m->m[2][1],
                     v->x * m->m[0][2] + v->y * m->m[1][2] + v->z * m->m[2][2]};
    *out = r;
    return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    // The input is copied first, as `out` may be `v`; each result component is the row vector
    // times one column.
    float in[4] = {v->x, v->y, v->z, v->w}, o[4];
    for (int j = 0; j < 4; ++j) o[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
    *out = D3DXVECTOR4{o[0], o[1], o[2], o[3]};
    return out;
}
