// VelmoraSample.cs: the device library from C# through P/Invoke. Opens the
// MRK-4400 unit, prints its status, reads one card into 8-bit grey BMP
// files and closes the port; when a call fails it prints why, from the
// library's diagnostics text where the library has one
// (VelmoraGetLastError).
//
// The exports are __stdcall on 32-bit Windows: every import says
// CallingConvention.StdCall (on 64-bit Linux there is only one convention
// and it is ignored). VelmoraDll.dll is 32-bit, so on Windows the program
// must run as a 32-bit process (/platform:x86).
//
// Build and run, Windows (.NET Framework's compiler; the three DLLs of the
// SDK's bin folder beside the program):
//   csc /platform:x86 VelmoraSample.cs
//   VelmoraSample.exe [BASE]
// Build and run, Linux (Mono; the kit installed, VelmoraSample.exe.config
// beside the program maps "VelmoraDll" to libVelmoraDll.so.1):
//   mcs VelmoraSample.cs
//   mono VelmoraSample.exe [BASE]
//
// BASE (default "card") gives BASE.bmp for one side, BASE-0.bmp and
// BASE-1.bmp for two. Exit status 0 when a card was read.
using System;
using System.Runtime.InteropServices;
using System.Text;

static class VelmoraDll {
  const string Library = "VelmoraDll";

  [StructLayout(LayoutKind.Sequential)]
  public struct DeviceStatus {
    public int State;  // 0 idle, 32 scanning, 128 feeding, 240 error, ...
    public int HeadRaised;
    public int CoverRaised;
    public int ChecksumError;
    public int HeadOverheated;
    public int PaperOut;
    public int RibbonOut;
    public int CardJam;
  }

  [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
  public static extern int OpenUSBPort();

  [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
  public static extern int CloseUSBPort();

  [DllImport(Library, CallingConvention = CallingConvention.StdCall)]
  public static extern int QueryStatus(out DeviceStatus status);

  [DllImport(Library, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Ansi,
             BestFitMapping = false, ThrowOnUnmappableChar = true)]
  public static extern int ReadPictureDataToBmp(string fileName, out int pictureMode, int threshold);

  [DllImport(Library, CallingConvention = CallingConvention.StdCall, EntryPoint = "VelmoraGetLastError")]
  static extern int GetLastErrorText(byte[] text, int size);

  // Why the last call failed, or null where the library cannot tell.
  public static string LastError() {
    var text = new byte[512];
    try {
      int code = GetLastErrorText(text, text.Length);
      int length = Array.IndexOf(text, (byte)0);
      return Encoding.UTF8.GetString(text, 0, length < 0 ? text.Length : length) + " (code " + code + ")";
    } catch (EntryPointNotFoundException) {
      return null;
    }
  }
}

static class Program {
  static void ReportFailure(string call) {
    string why = VelmoraDll.LastError();
    Console.WriteLine(why == null ? call + " failed" : call + " failed: " + why);
  }

  static string[] PictureNames(string baseName, int pictureMode) {
    bool hasExtension = baseName.EndsWith(".bmp", StringComparison.Ordinal);
    if (pictureMode == 1) return new[] { hasExtension ? baseName : baseName + ".bmp" };
    string stem = hasExtension ? baseName.Substring(0, baseName.Length - 4) : baseName;
    return new[] { stem + "-0.bmp", stem + "-1.bmp" };
  }

  static bool ReadOneCard(string baseName) {
    VelmoraDll.DeviceStatus status;
    if (VelmoraDll.QueryStatus(out status) == 0) {
      ReportFailure("QueryStatus");
      return false;
    }
    Console.WriteLine("status: state {0}{1}, head raised {2}, cover raised {3}, checksum error {4},",
                      status.State, status.State == 0 ? " (idle)" : "", status.HeadRaised,
                      status.CoverRaised, status.ChecksumError);
    Console.WriteLine("        head overheated {0}, paper out {1}, ribbon out {2}, card jam {3}",
                      status.HeadOverheated, status.PaperOut, status.RibbonOut, status.CardJam);
    if (status.State != 0) {
      Console.WriteLine("the unit is not idle; try again when it is");
      return false;
    }
    int pictureMode;
    if (VelmoraDll.ReadPictureDataToBmp(baseName, out pictureMode, 80) == 0) {
      ReportFailure("ReadPictureDataToBmp");
      return false;
    }
    Console.WriteLine("ReadPictureDataToBmp: picture mode {0}", pictureMode);
    foreach (string name in PictureNames(baseName, pictureMode)) Console.WriteLine("wrote " + name);
    return true;
  }

  static int Main(string[] args) {
    string baseName = args.Length > 0 ? args[0] : "card";
    bool read = false;
    int opened = VelmoraDll.OpenUSBPort();
    Console.WriteLine("OpenUSBPort: {0}", opened);
    if (opened != 0) {
      read = ReadOneCard(baseName);
    } else {
      ReportFailure("OpenUSBPort");
    }
    Console.WriteLine("CloseUSBPort: {0}", VelmoraDll.CloseUSBPort());
    return read ? 0 : 1;
  }
}
