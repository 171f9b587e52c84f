/* TiberlanProc: the chromatogram processing library, its C interface.
 *
 * A host (the workstation or tiberlan-host) loads libTiberlanProc.so, fetches the parameter block
 * with LoadDataBeginDLL, fills it, and calls in this order:
 *   LoadDataBeginDLL();  fill every field of PROC_PARAMS;
 *   Fproc_Real_Slope();  once: conditions the signal of every working detector, fills SLOPE_STAT;
 *   for each working detector d, in ascending order:
 *       iDet = d; pPeak[d] = table + records used by the working detectors before d;
 *       Fproc_Real();    detects and integrates detector d; its count is pState[d]->iLastPeak + 1;
 *   read bError.
 *
 * Memory is the host's: the signal (int32, row-major, one column per working detector in detector
 * order, bNum_BasWrk values per row, lChrom_Long rows), the chromatogram header INFORM_CHROM, the
 * method TYPE_METHOD, one table of PROC_PEAK_TABLE_SIZE peak records of 191 bytes, ten PROC_STATE
 * buffers and one SLOPE_STAT. The library never allocates peak storage and never writes a record
 * at a table index of 2000 or more. During Fproc_Real_Slope it holds up to 9 bytes per bunch of
 * one detector (at most about 18 MB) and frees them before it returns.
 *
 * The library keeps one set of working variables: calls are serialised internally, and the same
 * input gives the same bytes out on every run.
 *
 * Usable from C and C++. All records are packed and little-endian; the pointed-to records hold no
 * pointers and are byte-identical in 32- and 64-bit builds. PROC_PARAMS keeps its field order with
 * native pointers: 103 bytes on a 32-bit build, 199 on a 64-bit one.
 */
#ifndef TIBERLAN_PROC_H
#define TIBERLAN_PROC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TIBERLAN_PROC_API __attribute__((visibility("default")))
#else
#define TIBERLAN_PROC_API
#endif

/* bError: result bits, OR-ed in by the library and cleared only by LoadDataBeginDLL. */
enum {
    PROC_ERR_TABLE_FULL = 4, /* a detector's peaks would exceed the shared table; the peak just
                                closed was discarded and that detector stopped detecting; the
                                peaks found before stay */
    PROC_ERR_BLANK = 8,      /* the blank chromatogram could not be opened, read or validated;
                                the signal was left unchanged by that step and the subtraction
                                request (bProc_SubChrom) is kept */
    PROC_ERR_REJECTED = 16   /* input rejected. The call does nothing when: iDet is outside
                                0..9 or not a working detector (Fproc_Real); bNum_BasWrk differs
                                from the number of working detectors; fChrom_Acp or dOne_MV is
                                zero, negative or not finite; lChrom_Long is negative; a pointer
                                the call needs is null. A detector whose method index
                                (bBasWrkMet) is 10 or more is skipped, the others are processed.
                                An event count (iProc_NumEvent) outside 0..50 is clamped and the
                                call goes on. A rejected Fproc_Real leaves iLastPeak = -1 when
                                iDet names a working detector with a PROC_STATE. */
};

/* Peak table: one table of this many records, all detectors one after another. */
#define PROC_PEAK_TABLE_SIZE 2000
#define PROC_PEAK_STRIDE 191

/* wStype bits of a peak record. */
enum {
    PROC_PK_END_BASE = 0x0001,   /* ends on the baseline */
    PROC_PK_START_BASE = 0x0002, /* starts on the baseline */
    PROC_PK_SEG_END = 0x0004,    /* a baseline segment ends here */
    PROC_PK_SEG_START = 0x0008,  /* a baseline segment starts here */
    PROC_PK_DOUBLED = 0x0010,    /* bunch size doubled while the peak was open */
    PROC_PK_TAIL = 0x0020,       /* tail segment after a rider (removed by integration) */
    PROC_PK_RIDER = 0x0040,      /* rides on the tail of an earlier, larger peak */
    PROC_PK_MOTHER = 0x0080,     /* carries riders */
    PROC_PK_OVERLOAD = 0x0100,   /* apex above 99 % of full scale (98 % on device 11) */
    PROC_PK_NEGATIVE = 0x0200,   /* negative peak */
    PROC_PK_SIGN_END = 0x0400,   /* ended by a change of sign */
    PROC_PK_CONFIRMED = 0x1000,  /* end confirmed after the apex, or forced */
    PROC_PK_TAIL_BASE = 0x2000,  /* the run ended by its tail rule: back at the start level of
                                    the run (after riders, or a peak's own tail) */
    PROC_PK_ABANDONED = 0x8000   /* the following rising peak was abandoned */
};
/* The type word of a clean isolated peak. Detection leaves 0x2003: it starts on the baseline
 * (0x0002) and its run ends on the first flat bunch back at the start level (0x2001), before
 * the end test has its confirmations. Processing adds the start and end of its one baseline
 * segment (0x0008, 0x0004): 0x200F. With noise the tail can stay above the start level until
 * the end test confirms the end (0x1001): 0x100F; and a noise wiggle on the tail can split off
 * a fragment at a valley that the size test removes, leaving the bare end mark: 0x000F. */

#pragma pack(push, 1)

/* The parameter block. Field order fixed; native pointers. */
typedef struct PROC_PEAK PROC_PEAK;
typedef struct PROC_STATE PROC_STATE;
typedef struct SLOPE_STAT SLOPE_STAT;

typedef struct PROC_PARAMS {
    int32_t iDet;           /* detector 0..9 that Fproc_Real processes */
    int32_t* pData;         /* signal, changed in place by pre-processing */
    PROC_PEAK* pPeak[10];   /* per detector: start of its peak array inside the table */
    PROC_STATE* pState[10]; /* per detector: a PROC_STATE buffer */
    void* pChrom;           /* INFORM_CHROM (records/chrom.h), 12274 bytes */
    SLOPE_STAT* pSlope;     /* noise statistics, kept by the host between the two calls */
    void* pMethod;          /* TYPE_METHOD (records/method.h), 19102 bytes */
    uint8_t bFiltrMet;      /* non-zero: apply the method's digital filters */
    uint8_t bPreProc;       /* non-zero: signal-changing pre-processing is allowed */
    uint8_t bError;         /* PROC_ERR_* bits */
} PROC_PARAMS;

/* A peak record as the library stores it: the fields of INFORM_PEAK from lNbpp to dEfficiency
 * (same offsets), then 10 bytes the library only carries along when it moves a record. The host
 * converts to the 201-byte INFORM_PEAK. */
struct PROC_PEAK {
    int32_t lNbpp;     /* start point */
    int32_t lBpp;      /* signal at the start, ADC units */
    int32_t lNmax;     /* apex point */
    int32_t lMax;      /* signal at the apex */
    int32_t iGrbpp;    /* bunch multiplier at the start */
    uint16_t wStype;   /* PROC_PK_* bits */
    int32_t lEpp;      /* signal at the end */
    int32_t lNepp;     /* end point */
    int32_t lBpp_Base; /* baseline under the start */
    int32_t lEpp_Base; /* baseline under the end */
    double dS;         /* sum of raw values from start to end */
    double dRetime;    /* apex, minutes */
    double dArea;      /* mV*min */
    double dHeight;    /* mV */
    double dBpp;       /* signal at the start above the baseline, ADC units */
    double dRelVol;
    double dCHeight;
    double dCArea;
    int32_t iComp;
    double dIndex;
    uint8_t bOption;
    double dReerrA; /* relative error of the area, 0.012..1 */
    double dReerrH; /* relative error of the height, 0.012..1 */
    double dVarP;   /* spread measure */
    uint8_t bDet;
    double dKHeight;
    double dKArea;
    uint8_t bStype2;
    double dWidth;
    double dAsymmetry;
    double dEfficiency;
    uint8_t bCarried[10];
};

/* Per-detector working state; only iLastPeak (offset 300) is meant for the host. */
struct PROC_STATE {
    double dSum[12];
    double dSumArea[12];
    double dDeriv[6];
    double dAccum;
    double dDrift;
    double dLevel;
    int32_t iLevelPos;
    int32_t iSkip;
    uint16_t wFlags;
    uint8_t bHold;
    uint8_t bUnused1;
    int32_t iCountdown;
    int32_t iBunch;
    int32_t iGroup;
    int32_t iPos;
    int32_t iRing;
    int32_t iDerivRing;
    int32_t iLastPeak; /* index of the last peak after Fproc_Real, -1 = none */
    int32_t iClusterPeak;
    int32_t iMotherPeak;
    double dNoiseStart;
    double dNoise;
    double dThreshold;
    uint8_t bUnused2[8];
    int32_t iNoiseShift;
    uint8_t bUnused3[4];
    int32_t iWarmup;
    uint8_t bEndCount;
    uint8_t bRiderCount;
    int32_t iPeakBunches;
    uint8_t bEndSeen;
    uint8_t bLevelCount;
    uint8_t bThrByEvent;
    uint8_t bPlateauByEvent;
    uint8_t bSetBaseline;
    uint8_t bTempProg;
    uint8_t bInterval21;
};

/* Noise and drift statistics per detector, written by Fproc_Real_Slope. */
struct SLOPE_STAT {
    double dSlopeSum[10];
    double dSlopeMean[10];
    int32_t iSlopeNum[10];
    double dNoiseSum[10];
    uint8_t bSlopeUp[10];
};

#pragma pack(pop)

#ifdef __cplusplus
#define TIBERLAN_PROC_ASSERT(c, m) static_assert(c, m)
#else
#define TIBERLAN_PROC_ASSERT(c, m) _Static_assert(c, m)
#endif
TIBERLAN_PROC_ASSERT(sizeof(PROC_PEAK) == 191, "peak record stride");
TIBERLAN_PROC_ASSERT(offsetof(PROC_PEAK, dEfficiency) == 173, "peak record layout");
TIBERLAN_PROC_ASSERT(sizeof(PROC_STATE) == 369, "PROC_STATE size");
TIBERLAN_PROC_ASSERT(offsetof(PROC_STATE, iLastPeak) == 300, "PROC_STATE.iLastPeak");
TIBERLAN_PROC_ASSERT(offsetof(PROC_STATE, dNoiseStart) == 312, "PROC_STATE.dNoiseStart");
TIBERLAN_PROC_ASSERT(offsetof(PROC_STATE, iNoiseShift) == 344, "PROC_STATE.iNoiseShift");
TIBERLAN_PROC_ASSERT(offsetof(PROC_STATE, iWarmup) == 352, "PROC_STATE.iWarmup");
TIBERLAN_PROC_ASSERT(offsetof(PROC_STATE, bInterval21) == 368, "PROC_STATE.bInterval21");
TIBERLAN_PROC_ASSERT(sizeof(SLOPE_STAT) == 290, "SLOPE_STAT size");
TIBERLAN_PROC_ASSERT(offsetof(SLOPE_STAT, dSlopeMean) == 80, "SLOPE_STAT layout");
TIBERLAN_PROC_ASSERT(offsetof(SLOPE_STAT, iSlopeNum) == 160, "SLOPE_STAT layout");
TIBERLAN_PROC_ASSERT(offsetof(SLOPE_STAT, dNoiseSum) == 200, "SLOPE_STAT layout");
TIBERLAN_PROC_ASSERT(offsetof(SLOPE_STAT, bSlopeUp) == 280, "SLOPE_STAT layout");
TIBERLAN_PROC_ASSERT(sizeof(PROC_PARAMS) == 4 + 24 * sizeof(void*) + 3, "PROC_PARAMS size");
TIBERLAN_PROC_ASSERT(offsetof(PROC_PARAMS, pData) == 4, "PROC_PARAMS.pData");
TIBERLAN_PROC_ASSERT(offsetof(PROC_PARAMS, pPeak) == 4 + sizeof(void*), "PROC_PARAMS.pPeak");
TIBERLAN_PROC_ASSERT(offsetof(PROC_PARAMS, pState) == 4 + 11 * sizeof(void*), "PROC_PARAMS.pState");
TIBERLAN_PROC_ASSERT(offsetof(PROC_PARAMS, pChrom) == 4 + 21 * sizeof(void*), "PROC_PARAMS.pChrom");
TIBERLAN_PROC_ASSERT(offsetof(PROC_PARAMS, pSlope) == 4 + 22 * sizeof(void*), "PROC_PARAMS.pSlope");
TIBERLAN_PROC_ASSERT(offsetof(PROC_PARAMS, pMethod) == 4 + 23 * sizeof(void*),
                     "PROC_PARAMS.pMethod");
TIBERLAN_PROC_ASSERT(offsetof(PROC_PARAMS, bFiltrMet) == 4 + 24 * sizeof(void*),
                     "PROC_PARAMS.bFiltrMet");
TIBERLAN_PROC_ASSERT(offsetof(PROC_PARAMS, bError) == 4 + 24 * sizeof(void*) + 2,
                     "PROC_PARAMS.bError");
#if UINTPTR_MAX == 0xffffffff
TIBERLAN_PROC_ASSERT(sizeof(PROC_PARAMS) == 103, "the 32-bit parameter block is 103 bytes");
TIBERLAN_PROC_ASSERT(offsetof(PROC_PARAMS, pState) == 48 && offsetof(PROC_PARAMS, pChrom) == 88 &&
                         offsetof(PROC_PARAMS, pMethod) == 96 &&
                         offsetof(PROC_PARAMS, bError) == 102,
                     "32-bit parameter block offsets");
#endif
#undef TIBERLAN_PROC_ASSERT

/* Clears the whole parameter block (bError included) and returns its address. */
TIBERLAN_PROC_API PROC_PARAMS* LoadDataBeginDLL(void);
/* Pre-processing of every working detector and the noise/drift statistics. */
TIBERLAN_PROC_API void Fproc_Real_Slope(void);
/* Peak detection, baselines and integration of detector iDet. */
TIBERLAN_PROC_API void Fproc_Real(void);

/* Module entries; they only count calls, a host need not call them. */
TIBERLAN_PROC_API void Fproc_dll_Initialize(void);
TIBERLAN_PROC_API void Fproc_dll_Finalize(void);
TIBERLAN_PROC_API void Fprocr_dll_Initialize(void);
TIBERLAN_PROC_API void Fprocr_dll_Finalize(void);
TIBERLAN_PROC_API void Fprocs_dll_Initialize(void);
TIBERLAN_PROC_API void Fprocs_dll_Finalize(void);
TIBERLAN_PROC_API void Data_dll_Initialize(void);
TIBERLAN_PROC_API void Data_dll_Finalize(void);

/* Function types for dlsym. */
typedef PROC_PARAMS* (*LoadDataBeginDLL_fn)(void);
typedef void (*Fproc_Real_Slope_fn)(void);
typedef void (*Fproc_Real_fn)(void);

#ifdef __cplusplus
}
#endif

#endif /* TIBERLAN_PROC_H */
